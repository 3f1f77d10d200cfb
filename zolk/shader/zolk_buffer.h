// The two implementations of IZolkBuffer: bytes of exactly the size asked for, and bytes that
// start on a 16-byte boundary.
#pragma once

#include <cstdint>

#include "zolk/shader/shader_assembly.h"

namespace zolk {

class BufferBase : public IZolkBuffer {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObj) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    LPVOID STDMETHODCALLTYPE GetData() override { return m_data; }
    DWORD STDMETHODCALLTYPE GetSize() override { return m_size; }

    // Frees the bytes and the object.
    virtual void Destroy() = 0;
    // Allocates the bytes; E_OUTOFMEMORY on failure.
    [[nodiscard]] virtual HRESULT Allocate(DWORD size) = 0;

protected:
    virtual ~BufferBase() = default;

    ULONG m_references = 1;
    DWORD m_size = 0;
    std::uint8_t* m_data = nullptr;
};

class PlainBuffer final : public BufferBase {
public:
    // A new buffer of `size` bytes with one reference, or E_OUTOFMEMORY.
    [[nodiscard]] static HRESULT Create(DWORD size, PlainBuffer** buffer);
    void Destroy() override;
    HRESULT Allocate(DWORD size) override;
};

class AlignedBuffer final : public BufferBase {
public:
    [[nodiscard]] static HRESULT Create(DWORD size, AlignedBuffer** buffer);
    void Destroy() override;
    HRESULT Allocate(DWORD size) override;
};

}  // namespace zolk
