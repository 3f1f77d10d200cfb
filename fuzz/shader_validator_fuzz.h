// One of the runtime's shader validators on arbitrary token streams: the bytes are read as
// little-endian words, and an end token is appended so that a correct validator never reads past
// the input. The release and the debug runtime must agree, and a refusal's text must be a
// NUL-terminated string on the process heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/d3d8/shader_validator.h"
#include "platform/win32/heap.h"

namespace zolk::fuzz {

template <class Validate>
void RunValidators(const std::uint8_t* data, std::size_t size, Validate validate)
{
    std::vector<DWORD> words(size / 4 + 1);
    std::memcpy(words.data(), data, size / 4 * 4);
    words.back() = 0x0000FFFF;
    HRESULT verdicts[2];
    for (bool debug : {false, true}) {
        char* text = nullptr;
        verdicts[debug] = validate(words.data(), debug, &text);
        if ((verdicts[debug] >= 0) != (text == nullptr))
            std::abort();
        if (text) {
            volatile std::size_t length = std::strlen(text);
            (void)length;
            HeapFree(GetProcessHeap(), 0, text);
        }
    }
    if (verdicts[0] != verdicts[1])
        std::abort();
}

}  // namespace zolk::fuzz
