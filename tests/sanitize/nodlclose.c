/* A dlclose that keeps every library loaded, preloaded into the sanitized test run. The GL driver
 * (Mesa's) is opened and closed again by the GL loader; the leak checker runs at exit, when the
 * driver is gone, and its reports would end in unknown frames. Kept loaded, they name the driver's
 * own functions, so that the suppressions can name them too. */
int dlclose(void* handle) {
  (void)handle;
  return 0;
}
