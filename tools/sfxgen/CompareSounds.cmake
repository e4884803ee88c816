# Runs sfxgen into OUT_DIR and fails when any file differs from the one in ASSET_DIR.
# Fix a failure by running `sfxgen assets/sounds` and committing the result.
execute_process(COMMAND ${SFXGEN} ${OUT_DIR} RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "sfxgen failed (${result})")
endif()
file(GLOB generated RELATIVE ${OUT_DIR} ${OUT_DIR}/*.wav)
foreach(name IN LISTS generated)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT_DIR}/${name} ${ASSET_DIR}/${name}
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${ASSET_DIR}/${name} is not what sfxgen makes now; run `sfxgen ${ASSET_DIR}` and commit")
  endif()
endforeach()
