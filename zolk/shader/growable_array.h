// Growable arrays that never throw: a failed allocation drops the value and leaves a sticky error
// code for the caller to collect after each step, as the assembler's grammar actions do.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "zolk/core/memory.h"
#include "zolk/core/result.h"

namespace zolk {

template <class T>
class GrowableArray {
public:
    // Appends a value; on allocation failure the value is lost and the error becomes E_OUTOFMEMORY.
    void Push(T value)
    {
        if (m_count == m_capacity && !Grow())
            return;
        m_items[m_count++] = std::move(value);
    }

    // The last value, removed; a default value and E_FAIL when empty.
    T Pop()
    {
        if (m_count == 0) {
            m_error = E_FAIL;
            return T();
        }
        return std::move(m_items[--m_count]);
    }

    // Reading the error clears it.
    HRESULT TakeError() { return std::exchange(m_error, S_OK); }
    void SetError(HRESULT error) { m_error = error; }

    std::size_t Count() const { return m_count; }
    const T* Data() const { return m_items.get(); }
    T& operator[](std::size_t i) { return m_items[i]; }
    const T& operator[](std::size_t i) const { return m_items[i]; }

private:
    // Doubles the capacity (at least 16 more entries), so long streams are copied a bounded
    // number of times rather than once every 16 entries.
    bool Grow()
    {
        const std::size_t capacity = m_capacity + (m_capacity < 16 ? 16 : m_capacity);
        std::unique_ptr<T[]> items = NewArray<T>(capacity);
        if (!items) {
            m_error = E_OUTOFMEMORY;
            return false;
        }
        for (std::size_t i = 0; i < m_count; ++i)
            items[i] = std::move(m_items[i]);
        m_items = std::move(items);
        m_capacity = capacity;
        return true;
    }

    std::unique_ptr<T[]> m_items;
    std::size_t m_count = 0;
    std::size_t m_capacity = 0;
    HRESULT m_error = S_OK;
};

using TokenStack = GrowableArray<std::uint32_t>;

// The text of one identifier, cut to 255 characters.
struct IdentifierText {
    char text[256];
};

// Collected messages, each an owned copy; a null message is an empty slot.
class MessageList {
public:
    void Add(const char* text);
    std::size_t Count() const { return m_messages.Count(); }
    const char* At(std::size_t i) const { return m_messages[i] ? m_messages[i].get() : ""; }
    std::size_t TotalLength() const { return m_totalLength; }
    HRESULT TakeError() { return m_messages.TakeError(); }

private:
    GrowableArray<std::unique_ptr<char[]>> m_messages;
    std::size_t m_totalLength = 0;
};

}  // namespace zolk
