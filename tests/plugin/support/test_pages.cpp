/*
 * Passes the folder of test pages to the shared page server.
 */
#include "tests/plugin/support/test_pages.h"

namespace quill::test {

TestPages::TestPages(Scheme scheme) : PageServer(scheme, QUILL_TEST_PAGES) {}

}  // namespace quill::test
