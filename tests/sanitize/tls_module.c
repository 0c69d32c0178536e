/* A library with a thread-local variable of its own. Opened with dlopen, its block of thread-local
 * storage is dynamic: glibc allocates it with malloc on the first access from a thread, through
 * __tls_get_addr, as it does for the GL driver's libraries. */
static __thread char slot[8];

char* tls_slot(void) { return slot; }
