/*
 * Keeps weak references in insertion order behind one mutex. Expired entries are erased when `add`
 * or `remove` runs, while the const methods leave them in the vector and pass over them.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

// A set of weak references: holding one keeps nothing alive, and a member
// that is gone drops out by itself. Safe to use from any thread.
template <class T> class ZQCDWeakSet {
public:
    // Adding a member again keeps its first position.
    void add(const std::shared_ptr<T>& member) {
        if (!member)
            return;
        std::lock_guard lock(m_mutex);
        prune();
        if (!containsLocked(member.get()))
            m_members.push_back(member);
    }
    void remove(const std::shared_ptr<T>& member) {
        std::lock_guard lock(m_mutex);
        m_members.erase(std::remove_if(m_members.begin(), m_members.end(),
                                       [&](const std::weak_ptr<T>& weak) {
                                           const std::shared_ptr<T> held = weak.lock();
                                           // Passing null removes just the expired entries, as no
                                           // live member equals it.
                                           return !held || held == member;
                                       }),
                        m_members.end());
    }
    bool contains(const std::shared_ptr<T>& member) const {
        std::lock_guard lock(m_mutex);
        // The null check matters: an expired entry locks to null and would match a null argument.
        return member && containsLocked(member.get());
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_members.clear();
    }
    // The members still alive, in the order they came.
    std::vector<std::shared_ptr<T>> items() const {
        std::lock_guard lock(m_mutex);
        std::vector<std::shared_ptr<T>> alive;
        for (const std::weak_ptr<T>& weak : m_members) {
            if (std::shared_ptr<T> held = weak.lock())
                alive.push_back(std::move(held));
        }
        return alive;
    }

private:
    // The caller must hold `m_mutex`, which cannot be locked twice by one thread, and pass a
    // non-null pointer.
    bool containsLocked(const T* member) const {
        return std::any_of(m_members.begin(), m_members.end(),
                           [member](const std::weak_ptr<T>& weak) { return weak.lock().get() == member; });
    }
    void prune() {
        m_members.erase(std::remove_if(m_members.begin(), m_members.end(),
                                       [](const std::weak_ptr<T>& weak) { return weak.expired(); }),
                        m_members.end());
    }

    mutable std::mutex m_mutex;
    std::vector<std::weak_ptr<T>> m_members;
};
