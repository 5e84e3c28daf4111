#pragma once

// TW_ADDRESS_SANITIZER is 1 in a build under AddressSanitizer, from either compiler (GCC
// defines __SANITIZE_ADDRESS__; clang before 16 only answers __has_feature).
#if defined(__SANITIZE_ADDRESS__)
#define TW_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TW_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef TW_ADDRESS_SANITIZER
#define TW_ADDRESS_SANITIZER 0
#endif
