// A file written under a temporary name beside its final one and renamed over it only once it is
// complete, so that a failed save leaves neither a partial file nor a lost original behind.
#pragma once

#include "platform/win32/types.h"

#include <memory>

namespace zolk {

class SavedFile {
public:
    SavedFile() = default;
    // Closes the file and, unless Commit succeeded, deletes it.
    ~SavedFile() { Discard(); }
    SavedFile(const SavedFile&) = delete;
    SavedFile& operator=(const SavedFile&) = delete;

    // Creates a new, empty file in the folder of `name` (a name that did not exist, so nothing
    // is overwritten). D3DERR_INVALIDCALL for a null name, E_OUTOFMEMORY, or ZOLKERR_INVALIDDATA
    // when no such file can be created.
    [[nodiscard]] HRESULT Create(LPCSTR name);
    [[nodiscard]] HRESULT Create(LPCWSTR name);

    HANDLE Handle() const { return m_file; }

    // Closes the file and renames it to the final name, replacing a file of that name in one step.
    // ZOLKERR_INVALIDDATA when the rename fails; the temporary file is then deleted.
    [[nodiscard]] HRESULT Commit();

private:
    template <class Char>
    HRESULT CreateBeside(const Char* name);
    void Close();
    void Discard();

    HANDLE m_file = INVALID_HANDLE_VALUE;
    // Final and temporary names, in the character width the platform takes.
    std::unique_ptr<char[]> m_narrowName, m_narrowTemp;
    std::unique_ptr<WCHAR[]> m_wideName, m_wideTemp;
};

}  // namespace zolk
