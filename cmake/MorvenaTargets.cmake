# Compile options shared by every target of ours.
add_library(morvena_options INTERFACE)
target_compile_options(morvena_options INTERFACE -Wall -Wextra -Winvalid-pch)
target_include_directories(morvena_options INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
# Warnings are errors with the compilers the code is kept clean for (Debian 12's GCC 12 and, in the
# fuzz build, clang 14); another compiler's new warnings stay warnings. The system's headers come in
# as SYSTEM includes, so their own warnings never count.
if(MORVENA_WERROR AND ((CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION MATCHES "^12\\.")
                       OR (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION MATCHES "^14\\.")))
    # A precompiled header that cannot be used (a moved build folder) only costs time, and what the
    # system's libraries deprecate is theirs to decide: both are shown, neither stops the build.
    target_compile_options(morvena_options INTERFACE -Werror -Wno-error=invalid-pch -Wno-error=deprecated-declarations)
endif()
if(MORVENA_FUZZ)
    # Coverage and checks inside our libraries too, not only in the fuzz harnesses.
    target_compile_options(morvena_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
    target_link_options(morvena_options INTERFACE -fsanitize=address,undefined)
endif()
if(MORVENA_SANITIZE)
    # GCC's flow analysis over the instrumented code finds uninitialised values in the standard
    # library's regex and function objects that are not there: shown, not an error.
    target_compile_options(morvena_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                     -Wno-error=maybe-uninitialized)
    target_link_options(morvena_options INTERFACE -fsanitize=address,undefined)
endif()

# One precompiled header per kind of library, shared by all of them: a copy per target cost about
# 190 MB each and most of a build folder.
file(WRITE ${PROJECT_BINARY_DIR}/generated/pch_stub.cpp "")
add_library(morvena_pch_base STATIC ${PROJECT_BINARY_DIR}/generated/pch_stub.cpp)
target_link_libraries(morvena_pch_base PUBLIC morvena_options morvena_wxbase)
target_precompile_headers(morvena_pch_base PRIVATE <wx/string.h> <wx/filename.h> <wx/datetime.h> <vector> <string> <memory>)
add_library(morvena_pch_ui STATIC ${PROJECT_BINARY_DIR}/generated/pch_stub.cpp)
target_link_libraries(morvena_pch_ui PUBLIC morvena_options morvena_wxbase morvena_wx)
target_precompile_headers(morvena_pch_ui PRIVATE <wx/wx.h> <vector> <string> <memory>)

# morvena_add_library(name [UI] [NOPCH] SOURCES ... DEPS ...)
# Model libraries get wxBase only; UI libraries the whole toolkit.
function(morvena_add_library name)
    cmake_parse_arguments(A "UI;NOPCH" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${A_SOURCES})
    target_link_libraries(${name} PUBLIC morvena_options ${A_DEPS})
    if(A_UI)
        # Read by the layer check: a model library never links one of these.
        set_target_properties(${name} PROPERTIES MORVENA_UI TRUE)
        target_link_libraries(${name} PUBLIC morvena_wx)
        if(NOT A_NOPCH)
            target_precompile_headers(${name} REUSE_FROM morvena_pch_ui)
        endif()
    else()
        target_link_libraries(${name} PUBLIC morvena_wxbase)
        if(NOT A_NOPCH)
            target_precompile_headers(${name} REUSE_FROM morvena_pch_base)
        endif()
    endif()
endfunction()
