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
# The four lines' page hosts (host names without scheme): classroom and main web
# host of the main domain, then of the second domain.
set(TANDEO_LINE_CLASSROOM_HOST "class.tandeo.example" CACHE STRING "Line 1 host: classroom host of the main domain")
set(TANDEO_LINE_WEB_HOST "www.tandeo.example" CACHE STRING "Line 2 host: main web host of the main domain")
set(TANDEO_LINE_SECOND_CLASSROOM_HOST "class.tandeo-line.example" CACHE STRING "Line 3 host: classroom host of the second domain")
set(TANDEO_LINE_SECOND_WEB_HOST "www.tandeo-line.example" CACHE STRING "Line 4 host: main web host of the second domain")
# Public web hosts (host names) pinged to tell the user's own network from the platform's.
set(TANDEO_PUBLIC_HOST_FACEBOOK "www.facebook.com" CACHE STRING "Public host: social network")
set(TANDEO_PUBLIC_HOST_GOOGLE "www.google.com" CACHE STRING "Public host: search engine outside China")
set(TANDEO_PUBLIC_HOST_BAIDU "www.baidu.com" CACHE STRING "Public host: search engine inside China")
set(TANDEO_PUBLIC_HOST_QQ "www.qq.com" CACHE STRING "Public host: web portal inside China")
# The name of the notification posted at every page login, shared by the
# library and the program.
set(TANDEO_LOGIN_NOTIFICATION "com.tandeo.getTokenSuccessNotification" CACHE STRING "Login notification name")
# The application's identifier (reverse domain). The crash-collection helper
# listens under it followed by ".ZQCrashCollection".
set(TANDEO_APP_ID "com.tandeo.TandeoMac" CACHE STRING "Application identifier")
# The outside training site (a host name). Its "connect" pages open in the
# training panel; empty, no page does.
set(TANDEO_TRAINING_SITE_HOST "" CACHE STRING "Training site host")
# The native classroom's room-information service (host names with optional
# ports; the classroom service's scheme): the primary host and its alternative.
set(TANDEO_ROOM_INFO_HOST "roominfo.tandeo.example" CACHE STRING "Room-information host")
set(TANDEO_ROOM_INFO_ALTERNATIVE_HOST "roominfo.tandeo-line.example" CACHE STRING "Room-information alternative host")
# The host names under which the platform's pages reach the local server of
# cached files (names that resolve to the local machine): front-end files, which
# the native classroom's page is told, and courseware.
set(TANDEO_LOCAL_FRONT_END_HOST "local-fe.tandeo.example" CACHE STRING "Local server: front-end host name")
set(TANDEO_LOCAL_COURSEWARE_HOST "local-ppt.tandeo.example" CACHE STRING "Local server: courseware host name")

# Outside services of the pre-class test. The IP echo page is a whole URL (an
# HTML page printing "<b>Client IP:</b>" and "<b>DNS IP:</b>" lines); the others
# are bases (scheme, host, optional port) to which the test adds its fixed paths.
set(TANDEO_PRECLASS_IP_ECHO_PAGE "http://ip.tandeo.example/" CACHE STRING "Pre-class test: IP echo page")
set(TANDEO_PRECLASS_SPEED_TEST_CDN "https://cdn.tandeo.example" CACHE STRING "Pre-class test: CDN of the first speed-test file")
set(TANDEO_PRECLASS_SPEED_TEST_BUCKET "http://speedtest.oss.tandeo.example" CACHE STRING "Pre-class test: object-storage bucket of the second speed-test file")
set(TANDEO_PRECLASS_SPEED_TEST_TR "http://download.tandeo.example" CACHE STRING "Pre-class test: test download host of the teacher-recruitment speed-test file")
set(TANDEO_PRECLASS_ENDPOINT_DISCOVERY "http://dispatcher.tandeo.example" CACHE STRING "Pre-class test: endpoint discovery host")
# A public IP-location service (a host name) for the testers' outline IP
# request, asked over plain HTTP.
set(TANDEO_IP_LOCATION_HOST "iplocation.tandeo.example" CACHE STRING "Testers' IP-location service host")

# Settings agreed with outside services.
set(TANDEO_SPEECH_VERIFY_CODE "" CACHE STRING "Speech service: verification text of every package, four hexadecimal characters")
# The speech scoring service's base address (scheme, host, optional port) and
# the application id it gave this program; supplied with the build, empty in
# the repository.
set(TANDEO_SPEECH_SERVER "" CACHE STRING "Speech service: base address of the scoring service")
set(TANDEO_SPEECH_APP_ID "" CACHE STRING "Speech service: application id")
# Where recordings go when the speech service names the Kodo object storage:
# the region query names the upload host of the bucket's region; the
# form-upload host takes the uploads whose region it cannot tell.
set(TANDEO_KODO_UPLOAD_HOST "https://upload.qiniup.com" CACHE STRING "Speech recordings: Kodo form-upload host")
set(TANDEO_KODO_REGION_QUERY_HOST "https://uc.qiniuapi.com" CACHE STRING "Speech recordings: Kodo region query host")
# Object storage: the service's endpoint of the region that holds the log
# bucket (with its scheme), the bucket, and the access key pair. The key pair is
# supplied with the build and stays empty in the repository; without it every
# upload fails.
set(TANDEO_OBJECT_STORAGE_ENDPOINT "https://oss.tandeo.example" CACHE STRING "Object storage: endpoint of the log bucket's region")
set(TANDEO_OBJECT_STORAGE_LOG_BUCKET "tandeo-log" CACHE STRING "Object storage: the log bucket")
set(TANDEO_OBJECT_STORAGE_ACCESS_KEY_ID "" CACHE STRING "Object storage: access key id")
set(TANDEO_OBJECT_STORAGE_ACCESS_KEY_SECRET "" CACHE STRING "Object storage: access key secret")
# The Agora engine's application id for media lines that carry none: 32
# lowercase hexadecimal characters, supplied with the build, empty in the
# repository.
set(TANDEO_AGORA_FALLBACK_APP_ID "" CACHE STRING "Agora engine: fallback application id")
# The Tencent engine's application id for media lines that carry none: an
# unsigned 32-bit number of 10 decimal digits, supplied with the build, empty in
# the repository.
set(TANDEO_TENCENT_FALLBACK_APP_ID "" CACHE STRING "Tencent engine: fallback application id")
# The media server the engines meet on: empty, the engines of one process meet
# among themselves; a Janus address (wss:// or https://; ws:// or http:// to a
# loopback address only), lessons run through that server. Its token, when it
# asks for one, is a secret: never committed.
set(TANDEO_MEDIA_SERVER "" CACHE STRING "Media engine: Janus server address, empty for the in-process channel")
set(TANDEO_MEDIA_SERVER_TOKEN "" CACHE STRING "Media engine: token sent with every request to the Janus server")
# The platform's internal test API (host name and port, plain HTTP), which
# answers a room's Tencent signature.
set(TANDEO_INTERNAL_TEST_API_HOST "api-test.tandeo.example:8080" CACHE STRING "Internal test API: host and port")

# The web client's development environments that the environment reader offers:
# the development host (scheme, host, optional port) of the fallback pages, and
# per role the bases (scheme, host, port) of its environments, comma separated,
# in order.
set(TANDEO_DEV_HOST "http://dev.tandeo.example" CACHE STRING "Development host of the web client")
set(TANDEO_DEV_STUDENT_ENVIRONMENTS "http://dev.tandeo.example:8001,http://dev.tandeo.example:8002,http://dev.tandeo.example:8003,http://dev.tandeo.example:8004,http://dev.tandeo.example:8005,http://dev.tandeo.example:8006,http://dev.tandeo.example:8007,http://dev.tandeo.example:8008,http://dev.tandeo.example:8009,http://dev.tandeo.example:8010" CACHE STRING "Development environments of the student client, comma separated")
set(TANDEO_DEV_TEACHER_ENVIRONMENTS "http://dev.tandeo.example:8101,http://dev.tandeo.example:8102,http://dev.tandeo.example:8103,http://dev.tandeo.example:8104,http://dev.tandeo.example:8105,http://dev.tandeo.example:8106,http://dev.tandeo.example:8107,http://dev.tandeo.example:8108,http://dev.tandeo.example:8109,http://dev.tandeo.example:8110" CACHE STRING "Development environments of the teacher client, comma separated")

# The local HTTPS server of cached courseware (reached under the two local host
# names above): its identity, a PKCS#12 file with the passphrase that opens it.
# By default the identity is the one the build makes for the two names
# ("CerResource/server.p12" among the library's resources, protected by the
# passphrase below); a deployment names one that its users' browsers trust. The
# passphrase, six digits, is supplied with the build and stays empty in the
# repository.
set(TANDEO_LOCAL_SERVER_IDENTITY ":/tandeo/CerResource/server.p12" CACHE STRING "Local server: PKCS#12 identity file")
set(TANDEO_LOCAL_SERVER_IDENTITY_PASSPHRASE "" CACHE STRING "Local server: passphrase of the identity file")

# The application's versions, fixed by the build: the short version that users
# and pages see ("vs" of the application data, the user agents) and the build
# number ("vn"). The build number's first four parts are packed one per byte into
# the version code ("vc"), so each part must fit a byte.
set(TANDEO_SHORT_VERSION "${PROJECT_VERSION}" CACHE STRING "Short version")
set(TANDEO_BUILD_NUMBER "${PROJECT_VERSION}.1" CACHE STRING "Build number: numbers joined by dots, the first four 0-255")
string(REPLACE "." ";" tandeo_build_number_parts "${TANDEO_BUILD_NUMBER}")
list(SUBLIST tandeo_build_number_parts 0 4 tandeo_build_number_parts)
foreach(part IN LISTS tandeo_build_number_parts)
  string(REGEX MATCH "^[0-9]*" digits "${part}")
  if(digits GREATER 255)
    message(FATAL_ERROR "TANDEO_BUILD_NUMBER is \"${TANDEO_BUILD_NUMBER}\": its part ${part} does not fit "
                        "the one byte that the version code gives each of the first four parts")
  endif()
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/ZQBuildDefaults.h.in ${CMAKE_BINARY_DIR}/generated/ZQBuildDefaults.h @ONLY)
