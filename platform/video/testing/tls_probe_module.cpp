// A module with thread-local storage of its own, loaded at run time by the probe, so that
// the thread touching it gets a dynamic TLS block (one malloc'd by the C library).

extern "C" {
thread_local char tw_probe_block[24];
void* TwProbeTouch() { return tw_probe_block; }
}
