# cmake -DCOMPILER=c++ -DROOT=dir -DOWN=header -DABOVE=header -DWORK=dir -P include_check.cmake
# Passes when OWN is found under ROOT and ABOVE is not.
file(MAKE_DIRECTORY ${WORK})
foreach(kind own above)
  string(TOUPPER ${kind} variable)
  file(WRITE ${WORK}/${kind}.cpp "#include \"${${variable}}\"\n")
  execute_process(COMMAND ${COMPILER} -E -M -MG -I${ROOT} ${WORK}/${kind}.cpp
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # With -MG a header that is not found is listed as it was written, with
  # no folder in front; one found has the include root in front.
  if(out MATCHES "${ROOT}/${${variable}}")
    set(found_${kind} TRUE)
  else()
    set(found_${kind} FALSE)
  endif()
endforeach()
if(NOT found_own)
  message(FATAL_ERROR "${OWN} is not found under ${ROOT}: the check itself is broken")
endif()
if(found_above)
  message(FATAL_ERROR "${ABOVE} is found under ${ROOT}: the layer can include a header from above it")
endif()
message(STATUS "${OWN} is seen and ${ABOVE} is not")
