/*
 * Keeps caller data keyed by GUID in a singly linked list of heap entries, each owning its own
 * copy of the bytes. Set copies the data in and replaces any entry with the same GUID, Get copies
 * it back out, and Free or the destructor unlink entries and hand them to Destroy. For entries
 * flagged D3DSPD_IUNKNOWN the store holds a reference on the stored pointer and gives each
 * successful Get its own.
 */
#include "platform/d3d8/private_data.h"

#include <cstring>
#include <new>

#include "platform/d3d8/d3d8types.h"

namespace zolk::platform::d3d8 {

struct PrivateDataStore::Entry {
    GUID guid;
    DWORD flags;
    DWORD size;
    BYTE* bytes;
    Entry* next;
};

PrivateDataStore::~PrivateDataStore()
{
    while (Entry* entry = m_first) {
        m_first = entry->next;
        Destroy(entry);
    }
}

PrivateDataStore::Entry* PrivateDataStore::Find(REFGUID guid) const
{
    for (Entry* entry = m_first; entry; entry = entry->next)
        if (entry->guid == guid)
            return entry;
    return nullptr;
}

void PrivateDataStore::Destroy(Entry* entry)
{
    // Set only accepts flagged data of exactly one pointer's size, so the bytes are read back as
    // the object whose reference the store holds.
    if (entry->flags & D3DSPD_IUNKNOWN) {
        IUnknown* object = nullptr;
        std::memcpy(&object, entry->bytes, sizeof object);
        if (object)
            object->Release();
    }
    delete[] entry->bytes;
    delete entry;
}

HRESULT PrivateDataStore::Set(REFGUID guid, const void* data, DWORD size, DWORD flags)
{
    if (!data && size != 0)
        return D3DERR_INVALIDCALL;
    if ((flags & D3DSPD_IUNKNOWN) && (size != sizeof(IUnknown*) || !data))
        return D3DERR_INVALIDCALL;
    Entry* entry = new (std::nothrow) Entry{guid, flags, size, nullptr, nullptr};
    if (!entry)
        return E_OUTOFMEMORY;
    // Zero-size data still gets a one-byte buffer, so bytes is never null and Destroy always has
    // an allocation to delete.
    entry->bytes = new (std::nothrow) BYTE[size ? size : 1];
    if (!entry->bytes) {
        delete entry;
        return E_OUTOFMEMORY;
    }
    if (size)
        std::memcpy(entry->bytes, data, size);
    // The new reference is taken before Free drops the old entry for this GUID, so setting the
    // same object again cannot release it to zero in between.
    if (flags & D3DSPD_IUNKNOWN)
        (*static_cast<IUnknown* const*>(data))->AddRef();
    // The new entry is not linked yet, so Free can only remove an older entry with the same GUID.
    Free(guid);
    entry->next = m_first;
    m_first = entry;
    return D3D_OK;
}

HRESULT PrivateDataStore::Get(REFGUID guid, void* data, DWORD* size) const
{
    if (!size)
        return D3DERR_INVALIDCALL;
    const Entry* entry = Find(guid);
    if (!entry)
        return D3DERR_NOTFOUND;
    // With no buffer the call only reports the needed size and succeeds; a buffer that is too
    // small gets the size and D3DERR_MOREDATA.
    if (!data || *size < entry->size) {
        *size = entry->size;
        return data ? D3DERR_MOREDATA : D3D_OK;
    }
    std::memcpy(data, entry->bytes, entry->size);
    if (entry->flags & D3DSPD_IUNKNOWN)
        (*static_cast<IUnknown**>(data))->AddRef();
    *size = entry->size;
    return D3D_OK;
}

HRESULT PrivateDataStore::Free(REFGUID guid)
{
    for (Entry** link = &m_first; *link; link = &(*link)->next) {
        if ((*link)->guid == guid) {
            Entry* entry = *link;
            *link = entry->next;
            Destroy(entry);
            return D3D_OK;
        }
    }
    return D3DERR_NOTFOUND;
}

}  // namespace zolk::platform::d3d8
