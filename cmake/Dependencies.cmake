# Every outside library the project uses, found once for all folders.
# scripts/install-deps installs the Debian packages that provide them.
find_package(Threads REQUIRED)
find_package(Protobuf REQUIRED)
find_package(gRPC CONFIG REQUIRED)
find_package(OpenSSL REQUIRED)  # the TLS library under gRPC: the recognition client sets it up early
find_package(Boost 1.74 REQUIRED COMPONENTS date_time)
find_package(GTest REQUIRED)
if(NEROVA_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(OPUS REQUIRED IMPORTED_TARGET opus)
pkg_check_modules(JSONGLIB REQUIRED IMPORTED_TARGET json-glib-1.0)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
pkg_check_modules(SQLCIPHER REQUIRED IMPORTED_TARGET sqlcipher)
pkg_check_modules(ECORE REQUIRED IMPORTED_TARGET ecore)
include(GoogleTest)
