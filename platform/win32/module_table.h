// Internal: the stand-in's modules, their exports and their resource tables, behind one lock.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace zolk::platform {

// A resource type or name: an integer identifier, or a text stored upper-cased (the platform
// compares resource names without regard to case).
struct ResourceId {
    WORD id = 0;
    std::u16string text;  // empty for an integer identifier

    bool operator==(const ResourceId&) const = default;
};

struct Resource {
    ResourceId type;
    ResourceId name;
    std::unique_ptr<BYTE[]> bytes;  // never null, even for an empty resource
    DWORD size = 0;
};

struct Module {
    enum class Kind { Program, BuiltIn, Created };

    explicit Module(Kind moduleKind, std::string moduleName = {}) : kind(moduleKind), name(std::move(moduleName)) { }

    Kind kind;
    std::string name;  // folded; empty for the program and created modules
    int loadCount = 0;
    bool pinned = false;  // loaded for the rest of the process
    std::map<std::string, FARPROC> exports;
    std::vector<std::unique_ptr<Resource>> resources;

    bool IsLoaded() const { return kind != Kind::BuiltIn || pinned || loadCount > 0; }
};

class ModuleTable {
public:
    static ModuleTable& Instance();

    std::mutex mutex;

    // Everything below expects `mutex` held.

    Module& Program() { return *m_program; }
    // The built-in module of that (unfolded) name, or null.
    Module* FindBuiltIn(const char* name);
    // The module behind a handle, null meaning the program; null for unknown handles.
    Module* FromHandle(HMODULE handle);
    Module* Create();
    bool Destroy(HMODULE handle);

    static HMODULE HandleOf(Module& module) { return reinterpret_cast<HMODULE>(&module); }

private:
    ModuleTable();

    Module* m_program;
    std::vector<std::unique_ptr<Module>> m_modules;
};

}  // namespace zolk::platform
