// Export marker of the recognition client library.
//
// The library is built with hidden visibility: only declarations marked with
// ZR9ASR_EXPORT are part of its dynamic symbol table. Mark a class to export all
// of its members (and its type information), or a free function to export it alone.
#ifndef ZR9ASR_EXPORT_H
#define ZR9ASR_EXPORT_H

#if defined(__GNUC__) || defined(__clang__)
#define ZR9ASR_EXPORT __attribute__((visibility("default")))
#else
#define ZR9ASR_EXPORT
#endif

#endif  // ZR9ASR_EXPORT_H
