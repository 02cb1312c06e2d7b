// Sanitizer settings of the tests that run the RPC library.
//
// Debian's gRPC, Abseil, OpenSSL and protobuf libraries are not built with
// ThreadSanitizer, so their own synchronisation (Abseil mutexes, lock-free
// queues, epoll) is invisible to it and shows up as races inside those
// libraries, including zlib compressing a serialised message that gRPC
// handed to another of its threads. Only reports whose frames lie in those libraries are
// suppressed; races in the project's code are still reported. Their
// process-wide singletons stay allocated at exit, which LeakSanitizer would
// otherwise report.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libgrpc.so\n"
         "called_from_lib:libgrpc++.so\n"
         "called_from_lib:libgpr.so\n"
         "race:libgrpc.so\n"
         "race:libgrpc++.so\n"
         "race:libgpr.so\n"
         "race:libabsl\n"
         "race:libssl.so\n"
         "race:libz.so\n"
         "race:libcrypto.so\n"
         "deadlock:libgrpc.so\n"
         "deadlock:libabsl\n"
         "mutex:libabsl\n";
}

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgrpc.so\n"
         "leak:libgrpc++.so\n"
         "leak:libgpr.so\n"
         "leak:libabsl\n"
         "leak:libcrypto.so\n"
         "leak:libssl.so\n"
         "leak:libprotobuf.so\n";
}
