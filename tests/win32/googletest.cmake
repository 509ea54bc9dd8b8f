# GoogleTest built for Windows from Debian's sources; they name their targets GTest::*
# as its installed package does.
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Every test program runs under Wine, in a prefix of its own that one fixture makes
# afresh for each test run.
string(MD5 build_hash ${CMAKE_BINARY_DIR})
string(SUBSTRING ${build_hash} 0 12 build_hash)
set(TAMBLOR_WINE_PREFIX /tmp/tamblor-wine-${build_hash})
# The system's code page is the Western one, 1252.
set(TAMBLOR_WINE_ENVIRONMENT WINEPREFIX=${TAMBLOR_WINE_PREFIX} LC_ALL=C.UTF-8 TAMBLOR_CODE_PAGE=1252
    ${TAMBLOR_WINE_RUNNER_ENVIRONMENT})

# A Windows program as a test, run in a Wine session of its own. The tests share the
# prefix and its c:\Tamblor, so they run one at a time.
function(tamblor_add_wine_test name)
    add_test(NAME ${name} COMMAND ${ARGN})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${TAMBLOR_WINE_ENVIRONMENT}"
        FIXTURES_REQUIRED wine_prefix
        RESOURCE_LOCK wine_prefix
    )
endfunction()
set(TAMBLOR_RUN_IN_WINE ${CMAKE_CURRENT_LIST_DIR}/run-in-wine)

# One test per program: listing a program's tests when it is built would need a Wine
# prefix before the test run has made one.
function(tamblor_discover_tests target)
    tamblor_add_wine_test(${target} ${TAMBLOR_RUN_IN_WINE} $<TARGET_FILE:${target}>)
endfunction()
