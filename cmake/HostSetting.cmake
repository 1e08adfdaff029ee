# A host setting that follows VEMRA_PLATFORM_DOMAIN (<prefix>.<domain>) until someone sets it.
# A cache value set once would otherwise keep the old domain's host after the domain changes,
# and the panel address would leave the trusted domain.
function(vemra_host_setting var prefix doc)
  set(_derived "${prefix}.${VEMRA_PLATFORM_DOMAIN}")
  # What this function last put there: a value still equal to it was derived, not chosen.
  set(_last "${${var}_DERIVED}")
  if(NOT DEFINED CACHE{${var}} OR "${${var}}" STREQUAL "" OR "${${var}}" STREQUAL "${_last}")
    set(${var} "${_derived}" CACHE STRING "${doc} (default ${prefix}.<domain>)" FORCE)
  endif()
  set(${var}_DERIVED "${_derived}" CACHE INTERNAL "")
endfunction()
