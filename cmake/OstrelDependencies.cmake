# Every package the build uses is found here, once; the folders link the
# imported targets (Qt6::..., PkgConfig::..., SQLite::SQLite3, ...).
find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(JPEG REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(MHD REQUIRED IMPORTED_TARGET libmicrohttpd)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(PQ REQUIRED IMPORTED_TARGET libpq)

if(OSTREL_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Gui PrintSupport Test Widgets)
  find_package(Cups REQUIRED)
  pkg_check_modules(ZBAR REQUIRED IMPORTED_TARGET zbar)
endif()

if(OSTREL_BENCHMARKS)
  find_package(benchmark REQUIRED)
  find_package(pugixml REQUIRED)
endif()
