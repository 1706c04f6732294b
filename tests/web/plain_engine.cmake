# The page's engine holds the plain path alone: its analysis library has no
# symbol of a thread, of an atomic wait or of a threaded driver, and has the
# plain functions.
#
#   cmake -DNM=emnm -DARCHIVE=build/web-engine/libvelmaro_analysis.a -P plain_engine.cmake
execute_process(COMMAND ${NM} -C ${ARCHIVE} OUTPUT_VARIABLE symbols ERROR_VARIABLE errors
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} ${ARCHIVE}: ${errors}")
endif()
foreach(plain IN ITEMS walkStatements declarationPasses lexicalCheck)
  if(NOT symbols MATCHES "velmaro::(lexer::)?${plain}\\(")
    message(FATAL_ERROR "no ${plain} in ${ARCHIVE}")
  endif()
endforeach()
string(REGEX MATCHALL
  "[^\n]*([Tt]hread|atomic_wait|atomic_notify|walkInPieces|takeAgreeingParts|takeGuessedParts|checkCleanStart|indexInParts)[^\n]*"
  found "${symbols}")
if(found)
  list(JOIN found "\n" text)
  message(FATAL_ERROR "threaded code in the page's engine:\n${text}")
endif()
message(STATUS "the engine's analyses are the plain path alone")
