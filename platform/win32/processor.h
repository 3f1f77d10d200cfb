// Processor features. Answers come from CPUID unless a test substitutes another processor.
#pragma once

#include "platform/win32/types.h"

constexpr DWORD PF_FLOATING_POINT_PRECISION_ERRATA = 0;
constexpr DWORD PF_FLOATING_POINT_EMULATED = 1;
constexpr DWORD PF_COMPARE_EXCHANGE_DOUBLE = 2;
constexpr DWORD PF_MMX_INSTRUCTIONS_AVAILABLE = 3;
constexpr DWORD PF_XMMI_INSTRUCTIONS_AVAILABLE = 6;
constexpr DWORD PF_3DNOW_INSTRUCTIONS_AVAILABLE = 7;
constexpr DWORD PF_RDTSC_INSTRUCTION_AVAILABLE = 8;
constexpr DWORD PF_XMMI64_INSTRUCTIONS_AVAILABLE = 10;
constexpr DWORD PF_SSE3_INSTRUCTIONS_AVAILABLE = 13;
constexpr DWORD PF_SSSE3_INSTRUCTIONS_AVAILABLE = 36;
constexpr DWORD PF_AVX_INSTRUCTIONS_AVAILABLE = 39;
constexpr DWORD PF_AVX2_INSTRUCTIONS_AVAILABLE = 40;

// AVX and AVX2 count as present only when the operating system saves the YMM registers (for a
// substituted processor: when it reports OSXSAVE). The real processor is asked once; a
// substituted one on every call.
BOOL WINAPI IsProcessorFeaturePresent(DWORD ProcessorFeature);

// The processor-identification instruction as a program executes it: fills registers[0..3] with
// EAX, EBX, ECX and EDX of the given leaf (sub-leaf 0). Returns FALSE when executing it faults.
BOOL ExecuteCpuid(DWORD leaf, DWORD registers[4]);

// --- Test API -------------------------------------------------------------------------------
// One leaf of a substituted processor; leaves that are not listed answer all zeros.
struct CpuidLeaf {
    DWORD leaf;
    DWORD eax, ebx, ecx, edx;
};

// Makes ExecuteCpuid and IsProcessorFeaturePresent answer as a processor with these leaves
// (at most 16). Returns FALSE, changing nothing, when there are too many.
BOOL ZolkPlatformSubstituteProcessor(const CpuidLeaf* leaves, SIZE_T count);
// Makes every ExecuteCpuid fault, as on a processor without the instruction.
void ZolkPlatformSubstituteFaultingCpuid();
// Back to the processor this runs on.
void ZolkPlatformRestoreProcessor();
