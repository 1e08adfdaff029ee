# vemra_embed(<out_var> <input> <symbol>): a generated source holding the input's bytes.
function(vemra_embed out_var input symbol)
  set(_out ${VEMRA_GENERATED_DIR}/embed/${symbol}.cpp)
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${_out} -DSYMBOL=${symbol}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
    DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
    VERBATIM)
  set(${out_var} ${_out} PARENT_SCOPE)
endfunction()
