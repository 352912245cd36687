# Makes the local HTTPS server's default identity: a self-signed certificate
# for the two local host names and its key, in a PKCS#12 file protected by the
# build's passphrase. The certificate is a server's only (CA:FALSE,
# serverAuth): its key ships in every copy of the library, so it must never
# be able to vouch for another certificate, and nobody should trust it.
#
#   cmake -DOUTPUT=<server.p12> -DPASSPHRASE_FILE=<file> -DFRONT_END_HOST=<name>
#         -DCOURSEWARE_HOST=<name> -P MakeLocalServerIdentity.cmake
#
# The passphrase is read from its file and handed to openssl through the
# environment, so that it appears on no command line.
find_program(OPENSSL openssl REQUIRED)
file(READ "${PASSPHRASE_FILE}" passphrase)
string(STRIP "${passphrase}" passphrase)
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
set(key "${OUTPUT}.key.pem")
set(certificate "${OUTPUT}.cert.pem")
# A configuration of its own, so that no section of the system's openssl.cnf
# (whose x509 extensions make a certificate authority) adds to it.
set(config "${OUTPUT}.cnf")
file(WRITE "${config}" "[req]
distinguished_name = name
x509_extensions = leaf
prompt = no
[name]
CN = ${FRONT_END_HOST}
[leaf]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectKeyIdentifier = hash
subjectAltName = DNS:${FRONT_END_HOST}, DNS:${COURSEWARE_HOST}
")
execute_process(
  COMMAND ${OPENSSL} req -x509 -config ${config} -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes
          -keyout ${key} -out ${certificate} -days 3650
  RESULT_VARIABLE made OUTPUT_QUIET ERROR_VARIABLE error)
file(REMOVE ${config})
if(NOT made EQUAL 0)
  message(FATAL_ERROR "openssl could not make the local server's certificate: ${error}")
endif()
# CMake cannot hand an empty value through the environment; an empty
# passphrase is no secret and goes on the command line.
if(passphrase STREQUAL "")
  set(passout "pass:")
else()
  set(ENV{TANDEO_LOCAL_SERVER_IDENTITY_PASSPHRASE} "${passphrase}")
  set(passout "env:TANDEO_LOCAL_SERVER_IDENTITY_PASSPHRASE")
endif()
execute_process(
  COMMAND ${OPENSSL} pkcs12 -export -inkey ${key} -in ${certificate} -out ${OUTPUT}
          -passout ${passout} -name "Tandeo local server"
  RESULT_VARIABLE exported OUTPUT_QUIET ERROR_VARIABLE error)
file(REMOVE ${key} ${certificate})
if(NOT exported EQUAL 0)
  message(FATAL_ERROR "openssl could not make the local server's identity: ${error}")
endif()
