#pragma once

#include <QString>
#include <initializer_list>
#include <optional>
#include <vector>

// A derived code: the code that a text field stands for, found by comparing the
// text with a fixed table (exactly unless the table ignores case). A text
// outside the table has no code, and each owner says what that means.
template <class Code> class ZQJSCodeTable {
public:
    struct Entry {
        const char* text;
        Code code;
    };

    ZQJSCodeTable(std::initializer_list<Entry> entries, Qt::CaseSensitivity sensitivity = Qt::CaseSensitive)
        : m_entries(entries)
        , m_sensitivity(sensitivity) {}

    std::optional<Code> code(const QString& text) const {
        for (const Entry& entry : m_entries) {
            if (text.compare(QLatin1String(entry.text), m_sensitivity) == 0)
                return entry.code;
        }
        return std::nullopt;
    }

    std::optional<QString> text(const Code& code) const {
        for (const Entry& entry : m_entries) {
            if (entry.code == code)
                return QString::fromLatin1(entry.text);
        }
        return std::nullopt;
    }

private:
    std::vector<Entry> m_entries;
    Qt::CaseSensitivity m_sensitivity;
};
