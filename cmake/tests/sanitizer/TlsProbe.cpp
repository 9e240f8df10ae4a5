// A module with a small thread-local block: glibc gives each thread its own
// copy from malloc the first time the thread touches it.
thread_local char tProbe[24];

extern "C" __attribute__((visibility("default"))) char* zq_tls_probe()
{
    return tProbe;
}
