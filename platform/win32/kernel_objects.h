// Internal: the objects behind HANDLEs (files, file mappings). A handle is the address of its
// object, so it is never null and never INVALID_HANDLE_VALUE, and every handle is checked
// against the table before use: a stale or foreign handle gives ERROR_INVALID_HANDLE.
#pragma once

#include <memory>

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

namespace zolk::platform {

class KernelObject {
public:
    virtual ~KernelObject() = default;
};

// Adds an object to the handle table; throws std::bad_alloc like the containers it uses.
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);

// The object behind a handle if it is of type T; otherwise null with ERROR_INVALID_HANDLE set.
// The reference keeps the object alive even if another thread closes the handle meanwhile.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> LookupHandle(HANDLE handle)
{
    auto object = std::dynamic_pointer_cast<T>(LookupHandle(handle));
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

}  // namespace zolk::platform
