// The window system's measures and the machine's facts that controls ask
// for: system metrics, device capabilities of the screen, the locale's
// primary language and the processor's MMX flag. Every value starts at the
// usual desktop figure and can be set, so that tests fix them.
#pragma once

#include <cstdint>
#include <functional>

// Indexes of GetSystemMetrics.
constexpr int32_t SM_CXSCREEN = 0;
constexpr int32_t SM_CYSCREEN = 1;
constexpr int32_t SM_CXVSCROLL = 2;
constexpr int32_t SM_CYHSCROLL = 3;
constexpr int32_t SM_CXBORDER = 5;
constexpr int32_t SM_CYBORDER = 6;
constexpr int32_t SM_SWAPBUTTON = 23;
constexpr int32_t SM_CXDOUBLECLK = 36;
constexpr int32_t SM_CYDOUBLECLK = 37;
constexpr int32_t SM_CXEDGE = 45;
constexpr int32_t SM_CYEDGE = 46;
constexpr int32_t SM_REMOTESESSION = 0x1000;

// 0 for an index that has no value.
int32_t GetSystemMetrics(int32_t Index);
void SetSystemMetric(int32_t Index, int32_t Value);
// Back to the desktop figures: edge 2, border 1, bars 17, double-click box 4,
// screen 1024 x 768, not remote, buttons not swapped.
void ResetSystemMetrics();

// Indexes of GetDeviceCaps (the screen's; the device argument is not read).
constexpr int32_t HORZRES = 8;
constexpr int32_t VERTRES = 10;
constexpr int32_t BITSPIXEL = 12;
constexpr int32_t PLANES = 14;
constexpr int32_t LOGPIXELSX = 88;
constexpr int32_t LOGPIXELSY = 90;

int32_t GetDeviceCaps(uintptr_t DC, int32_t Index);
void SetDeviceCap(int32_t Index, int32_t Value);
// 96 ppi, 1024 x 768, 24 bits, one plane.
void ResetDeviceCaps();

// The primary language id of the user's locale (low 10 bits of the language
// id: 0x07 German, 0x08 Greek, 0x09 English, 0x19 Russian, ...), from LANG
// unless a hook is installed; English when LANG names nothing known.
int32_t LocalePrimaryLanguage();
// The language id a locale name such as "el_GR.UTF-8" stands for (primary in
// the low 10 bits, sub-language above); English (0x0409) when unknown.
int32_t LanguageIdFromLocaleName(const char* Name);
// Replaces the LANG look-up (an empty function restores it).
void SetLocaleLanguageHook(std::function<int32_t()> LanguageId);

// True when the processor has MMX (cpuid on x86; false elsewhere).
bool CpuHasMmx();
