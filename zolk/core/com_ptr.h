// Owning pointer for reference-counted platform and library objects. Adopting takes over a
// reference the caller already holds; Retain adds one.
#pragma once

#include <utility>

namespace zolk {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) { }
    ComPtr(const ComPtr& other) : m_ptr(other.m_ptr) { AddRefIfAny(); }
    ComPtr(ComPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) { }
    ~ComPtr() { Reset(); }

    ComPtr& operator=(ComPtr other) noexcept
    {
        std::swap(m_ptr, other.m_ptr);
        return *this;
    }

    static ComPtr Adopt(T* p)
    {
        ComPtr result;
        result.m_ptr = p;
        return result;
    }
    static ComPtr Retain(T* p)
    {
        ComPtr result;
        result.m_ptr = p;
        result.AddRefIfAny();
        return result;
    }

    void Reset()
    {
        if (T* p = std::exchange(m_ptr, nullptr))
            p->Release();
    }

    // Hands the reference to the caller (for out-parameters of public entry points).
    [[nodiscard]] T* Detach() { return std::exchange(m_ptr, nullptr); }

    // For out-parameters of calls that create an object: releases what is held first.
    T** ReleaseAndGetAddressOf()
    {
        Reset();
        return &m_ptr;
    }

    T* Get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

private:
    void AddRefIfAny()
    {
        if (m_ptr)
            m_ptr->AddRef();
    }

    T* m_ptr = nullptr;
};

}  // namespace zolk
