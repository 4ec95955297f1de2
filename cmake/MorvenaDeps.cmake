# Every dependency is a Debian 12 package (scripts/install-deps).

# wxBase alone for model code, the full toolkit for windows.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS base)
add_library(morvena_wxbase INTERFACE)
target_include_directories(morvena_wxbase SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(morvena_wxbase INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(morvena_wxbase INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(morvena_wxbase INTERFACE ${wxWidgets_LIBRARIES})

unset(wxWidgets_LIBRARIES)
unset(wxWidgets_INCLUDE_DIRS)
unset(wxWidgets_DEFINITIONS)
unset(wxWidgets_CXX_FLAGS)
find_package(wxWidgets 3.2 REQUIRED COMPONENTS ribbon aui propgrid html core base)
add_library(morvena_wx INTERFACE)
target_include_directories(morvena_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(morvena_wx INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(morvena_wx INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(morvena_wx INTERFACE ${wxWidgets_LIBRARIES})

find_package(OpenCV 4 REQUIRED COMPONENTS core imgproc imgcodecs videoio freetype)
add_library(morvena_opencv INTERFACE)
target_include_directories(morvena_opencv SYSTEM INTERFACE ${OpenCV_INCLUDE_DIRS})
target_link_libraries(morvena_opencv INTERFACE ${OpenCV_LIBS})

find_package(SQLite3 REQUIRED)
# The screen's pixels are read from the X server (the colour dialog's pick).
find_package(X11 REQUIRED)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
# The analysis reads frames through FFmpeg's libraries, past VideoCapture's one-thread conversion.
pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(MUPARSERX REQUIRED IMPORTED_TARGET muparserx)
add_library(morvena_muparserx INTERFACE)
target_link_libraries(morvena_muparserx INTERFACE PkgConfig::MUPARSERX)

# Workbook reading: zlib under our streamed reader for Office Open XML (liborcus 0.17 holds a
# whole package in memory), FreeXL for the older binary form; writing by libxlsxwriter.
pkg_check_modules(FREEXL REQUIRED IMPORTED_TARGET freexl)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
find_package(ZLIB REQUIRED)

# The window canvas draws images through cairo itself, for its nearest-pixel filter.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
add_library(morvena_cairo INTERFACE)
target_link_libraries(morvena_cairo INTERFACE PkgConfig::CAIRO)
