# Compile-time defaults of the platform's host roles and pages. Every value can be
# replaced at run time by the settings file named in TANDEO_SETTINGS (see README).
# Each host role carries its scheme; credentials stay empty in the repository.
set(TANDEO_START_PAGE "https://www.tandeo.example/student/login" CACHE STRING "Start page (student login)")
set(TANDEO_HOST_API_GATEWAY "https://api.tandeo.example" CACHE STRING "API gateway")
set(TANDEO_HOST_BRAND_GATEWAY "https://api.kova.example" CACHE STRING "Brand gateway")
set(TANDEO_HOST_CLASSROOM "https://classroom.tandeo.example" CACHE STRING "Classroom service")
set(TANDEO_HOST_TENCENT_PROBE "https://classroom-tx.tandeo.example" CACHE STRING "Tencent probe host")
set(TANDEO_HOST_QOS_COLLECTOR "https://qos.tandeo.example" CACHE STRING "QoS collector")
set(TANDEO_HOST_ENV_SERVICE "http://env.tandeo.example:8080" CACHE STRING "Developer environment service")
set(TANDEO_PAGE_HOSTS "www.tandeo.example" CACHE STRING "Further platform page hosts, comma separated")

configure_file(${CMAKE_CURRENT_LIST_DIR}/ZQBuildDefaults.h.in ${CMAKE_BINARY_DIR}/generated/ZQBuildDefaults.h @ONLY)
