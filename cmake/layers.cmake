# Helpers shared by the layer folders.
#
# keyvora_layer_library(NAME DIR [DEPS ...]) builds one static library from every .cpp
# directly inside DIR (not its sub-folders), with the project root on the include path, so
# that code includes "storage/cipher.h", "runtime/errors.h" and so on.
function(keyvora_layer_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN} Threads::Threads)
endfunction()

# keyvora_test_suite(NAME DIR [LIBS ...]) builds one GoogleTest program from every .cpp
# inside DIR and registers each test case with CTest.
function(keyvora_test_suite name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()
