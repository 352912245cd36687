/*
 * Scans a QList from front to back with a caller's condition or mapping. The searches stop at the
 * first match, while filtering, mapping and removal visit the whole list and keep the order of
 * what remains; removal alone changes the list it is given.
 */
#pragma once

#include <QList>
#include <optional>
#include <type_traits>

// List helpers taking a condition or a mapping of one element.
namespace Block {

// Index answered when no element meets the condition.
inline constexpr qsizetype NotFound = -1;

// The answer is a copy of the first match, so it stays valid when the list changes.
template <typename T, typename Condition>
std::optional<T> zq_findObjectByConditionBlock(const QList<T>& list, Condition condition) {
    for (const T& element : list)
        if (condition(element))
            return element;
    return std::nullopt;
}

template <typename T, typename Condition>
bool zq_containObjectByConditionBlock(const QList<T>& list, Condition condition) {
    for (const T& element : list)
        if (condition(element))
            return true;
    return false;
}

// Compare the answer with NotFound, not with zero: index 0 is a match.
template <typename T, typename Condition>
qsizetype zq_indexOfObjectByConditionBlock(const QList<T>& list, Condition condition) {
    for (qsizetype i = 0; i < list.size(); ++i)
        if (condition(list.at(i)))
            return i;
    return NotFound;
}

template <typename T, typename Condition>
QList<T> zq_filterObjectsByConditionBlock(const QList<T>& list, Condition condition) {
    QList<T> result;
    for (const T& element : list)
        if (condition(element))
            result.append(element);
    return result;
}

// The decay lets a mapping that returns a const reference still yield a list of plain values.
template <typename T, typename Mapping> auto zq_mapObjectWithBlock(const QList<T>& list, Mapping mapping) {
    QList<std::decay_t<std::invoke_result_t<Mapping, const T&>>> result;
    result.reserve(list.size());
    for (const T& element : list)
        result.append(mapping(element));
    return result;
}

// The condition sees the whole list: every element is judged before any is removed.
template <typename T, typename Condition>
void zq_removeObjectsByConditionBlock(QList<T>& list, Condition condition) {
    // With [1, 1, 2] and a condition "occurs more than once in the list", both 1s are marked and
    // [2] remains; removing at once would leave the second 1 alone and keep it. The condition must
    // not alter the list, as marks and elements are paired by index.
    QList<bool> doomed;
    doomed.reserve(list.size());
    for (const T& element : list)
        doomed.append(bool(condition(element)));
    QList<T> kept;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (!doomed.at(i))
            kept.append(list.at(i));
    list = std::move(kept);
}

} // namespace Block
