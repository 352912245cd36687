/*
 * Holds the elements of vector fields as variants in one ordered list, which table code fills when
 * reading and walks when writing. Reads outside the list give an empty result, while inserting and
 * replacing need a valid index.
 */
#pragma once

#include <QList>
#include <QVariant>
#include <memory>

class ZQFlatTable;
Q_DECLARE_METATYPE(std::shared_ptr<ZQFlatTable>)

// The list type of vector fields: numbers, texts or table objects
// (std::shared_ptr<ZQFlatTable> inside the variant).
class ZQFlatMutableArray {
public:
    ZQFlatMutableArray() = default;
    explicit ZQFlatMutableArray(QList<QVariant> items)
        : backendArray(std::move(items)) {}

    void addObject(const QVariant& object) { backendArray.append(object); }
    void addTable(std::shared_ptr<ZQFlatTable> table) {
        backendArray.append(QVariant::fromValue(std::move(table)));
    }
    // The index may equal count(), which appends.
    void insertObject(const QVariant& object, qsizetype index) { backendArray.insert(index, object); }
    void replaceObjectAtIndex(qsizetype index, const QVariant& object) {
        backendArray.replace(index, object);
    }
    // An index out of range gives an invalid variant.
    QVariant objectAtIndex(qsizetype index) const { return backendArray.value(index); }
    // Null when the index is out of range or the element holds no table pointer.
    std::shared_ptr<ZQFlatTable> tableAtIndex(qsizetype index) const {
        return backendArray.value(index).value<std::shared_ptr<ZQFlatTable>>();
    }
    qsizetype count() const { return backendArray.size(); }
    // Removes every element equal to the object.
    void removeObject(const QVariant& object) { backendArray.removeAll(object); }
    void removeLastObject() {
        if (!backendArray.isEmpty())
            backendArray.removeLast();
    }
    void removeAllObjects() { backendArray.clear(); }
    void removeObjectAtIndex(qsizetype index) { backendArray.removeAt(index); }

    QList<QVariant> backendArray;
};
