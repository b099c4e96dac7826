# Runs a headless script of the app in a fresh data directory:
#   cmake -DAPP=brastel -DSCRIPT=file -DWORK=dir -P run_script.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data")
execute_process(
  COMMAND "${APP}" --headless --data-dir "${WORK}/data" --size 720x1280 --script "${SCRIPT}"
  WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the script ${SCRIPT} failed (exit status ${status})")
endif()
