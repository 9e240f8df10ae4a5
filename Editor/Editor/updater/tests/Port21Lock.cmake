# Read by ctest after the tests are discovered: the tests that listen on
# port 21 share one lock.
set_tests_properties(DownloaderTest.FtpAlwaysUsesPort21 PROPERTIES RESOURCE_LOCK zq_port_21)
