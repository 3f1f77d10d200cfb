#include "platform/win32/module_table.h"

#include <algorithm>

#include "platform/d3d8/debug_runtime.h"
#include "platform/d3d8/shader_validator.h"

namespace zolk::platform {

namespace {

// Module names compare without regard to case, and "d3d8" means "d3d8.dll".
std::string FoldModuleName(const char* name)
{
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    if (folded.find('.') == std::string::npos)
        folded += ".dll";
    return folded;
}

template <class Function>
FARPROC Export(Function* function)
{
    // Exports are published with their own signatures; callers cast back to them (through the
    // neutral function type void() that the compiler accepts for such casts).
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

std::unique_ptr<Module> MakeRuntime(const char* name, bool debug)
{
    auto module = std::make_unique<Module>(Module::Kind::BuiltIn, name);
    module->exports["DebugSetMute"] = Export(&DebugSetMute);
    // The debug runtime gives the same verdicts with more detailed messages.
    module->exports["ValidateVertexShader"] =
        debug ? Export(&ValidateVertexShaderDebug) : Export(&ValidateVertexShader);
    module->exports["ValidatePixelShader"] = debug ? Export(&ValidatePixelShaderDebug) : Export(&ValidatePixelShader);
    return module;
}

}  // namespace

ModuleTable& ModuleTable::Instance()
{
    static ModuleTable table;
    return table;
}

ModuleTable::ModuleTable()
{
    m_modules.push_back(std::make_unique<Module>(Module::Kind::Program));
    m_program = m_modules.back().get();
    m_modules.push_back(MakeRuntime("d3d8.dll", false));
    m_modules.push_back(MakeRuntime("d3d8d.dll", true));
}

Module* ModuleTable::FindBuiltIn(const char* name)
{
    const std::string folded = FoldModuleName(name);
    for (const auto& module : m_modules) {
        if (module->kind == Module::Kind::BuiltIn && module->name == folded)
            return module.get();
    }
    return nullptr;
}

Module* ModuleTable::FromHandle(HMODULE handle)
{
    if (!handle)
        return m_program;
    for (const auto& module : m_modules) {
        if (HandleOf(*module) == handle)
            return module.get();
    }
    return nullptr;
}

Module* ModuleTable::Create()
{
    m_modules.push_back(std::make_unique<Module>(Module::Kind::Created));
    return m_modules.back().get();
}

bool ModuleTable::Destroy(HMODULE handle)
{
    const auto found = std::find_if(m_modules.begin(), m_modules.end(), [&](const auto& module) {
        return handle && HandleOf(*module) == handle && module->kind == Module::Kind::Created;
    });
    if (found == m_modules.end())
        return false;
    m_modules.erase(found);
    return true;
}

}  // namespace zolk::platform
