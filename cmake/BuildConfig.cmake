# Derives the compiled-in addresses and ids from the build settings.
set(VEMRA_PLATFORM_ORIGIN "https://${VEMRA_APP_HOST}")
set(VEMRA_PLATFORM_SERVICE_ORIGIN "https://${VEMRA_SERVICE_HOST}")
set(VEMRA_PANEL_URL "${VEMRA_PLATFORM_ORIGIN}/app/sundrel?standalone=1&sv=1.0.0.10")
set(VEMRA_APP_IDENTIFIER "${VEMRA_IDENTIFIER_TLD}.vemra.desktop.sundrel")

if(NOT VEMRA_APP_IDENTIFIER MATCHES "^[a-z0-9]+\\.vemra\\.desktop\\.sundrel$")
  message(FATAL_ERROR "VEMRA_IDENTIFIER_TLD must be one lower-case segment")
endif()
string(LENGTH "${SIGNIN_VAULT_SERVICE}" _vault_len)
if(NOT _vault_len EQUAL 23 OR NOT SIGNIN_VAULT_SERVICE MATCHES "^[a-z0-9-]+(\\.[a-z0-9-]+)+$")
  message(FATAL_ERROR "SIGNIN_VAULT_SERVICE must be a 23-character reverse-domain id")
endif()

set(VEMRA_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_config.h.in
               ${VEMRA_GENERATED_DIR}/vemra/build_config.h @ONLY)

add_library(vemra_build_config INTERFACE)
target_include_directories(vemra_build_config INTERFACE ${VEMRA_GENERATED_DIR})
