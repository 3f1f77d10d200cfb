// A read-only view of a whole file, or a file opened for writing; closed when the record dies.
#pragma once

#include "platform/win32/types.h"

namespace zolk {

// Files are mapped, not read: decoders see the file's bytes in place and may point into them.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile() { Close(); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Opens an existing file for reading and maps it whole. D3DERR_INVALIDCALL for a null name,
    // ZOLKERR_INVALIDDATA when the file cannot be opened, mapped or measured (an empty file cannot
    // be mapped). Whatever was opened before a failure stays until Close.
    [[nodiscard]] HRESULT Open(LPCSTR name);
    [[nodiscard]] HRESULT Open(LPCWSTR name);

    // Creates or truncates the file for writing through Handle(); nothing is mapped.
    [[nodiscard]] HRESULT Create(LPCSTR name);
    [[nodiscard]] HRESULT Create(LPCWSTR name);

    // Releases the view, the mapping and the file; harmless when nothing is open.
    HRESULT Close();

    HANDLE Handle() const { return m_file; }
    const BYTE* View() const { return m_view; }
    UINT Size() const { return m_size; }

private:
    HRESULT OpenForReading(LPCSTR narrowName, LPCWSTR wideName);
    HRESULT OpenForWriting(LPCSTR narrowName, LPCWSTR wideName);

    HANDLE m_file = INVALID_HANDLE_VALUE;
    HANDLE m_mapping = INVALID_HANDLE_VALUE;
    const BYTE* m_view = nullptr;
    UINT m_size = 0;
};

}  // namespace zolk
