# Settings that follow VEMRA_PLATFORM_DOMAIN until someone sets them. A cache value set once
# would otherwise keep the old domain's value after the domain changes, and the panel address
# would leave the trusted domain.
function(vemra_derived_setting var derived doc)
  # What this function last put there: a value still equal to it was derived, not chosen.
  set(_last "${${var}_DERIVED}")
  if(NOT DEFINED CACHE{${var}} OR "${${var}}" STREQUAL "" OR "${${var}}" STREQUAL "${_last}")
    set(${var} "${derived}" CACHE STRING "${doc}" FORCE)
  endif()
  set(${var}_DERIVED "${derived}" CACHE INTERNAL "")
endfunction()

# A host on the domain: <prefix>.<domain>.
function(vemra_host_setting var prefix doc)
  vemra_derived_setting(${var} "${prefix}.${VEMRA_PLATFORM_DOMAIN}" "${doc} (default ${prefix}.<domain>)")
endfunction()
