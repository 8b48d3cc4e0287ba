# The stand-in store service fixture: tests that use it need the orvane-standin program built too.
target_sources(orvane_testsupport PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/StandInService.h ${CMAKE_CURRENT_LIST_DIR}/StandInService.cpp
)
add_dependencies(orvane_testsupport orvane-standin)
