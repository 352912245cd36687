# Refuses an include that runs upward through the library's layers, and a
# class name defined by two headers.
#
#   cmake -DSOURCE_DIR=<checkout> -DSTAMP=<file> -P CheckLayers.cmake
#
# The layers are the folder table of ARCHITECTURE.md (the fenced block after the
# line "<!-- layers -->"), top layer first. A file under framework/ belongs to
# the deepest folder of the table that holds it; it may include headers of its
# own folder and of every folder listed below it, and nothing else of the
# library. A file in no folder of the table is an error too, so that a new
# folder gets its place before its first file.

set(framework "${SOURCE_DIR}/framework")
file(READ "${SOURCE_DIR}/ARCHITECTURE.md" doc)
string(FIND "${doc}" "<!-- layers -->" at)
if(at LESS 0)
  message(FATAL_ERROR "ARCHITECTURE.md has no layer table (the line \"<!-- layers -->\")")
endif()
string(SUBSTRING "${doc}" ${at} -1 doc)
string(REGEX MATCH "```[a-z]*\n([^`]*)```" block "${doc}")
set(block "${CMAKE_MATCH_1}")
string(REPLACE ";" "," block "${block}")
string(REPLACE "\n" ";" lines "${block}")

set(layers "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^[a-z0-9_/-]+" folder "${line}")
  if(folder)
    list(APPEND layers "${folder}")
  endif()
endforeach()
list(LENGTH layers count)
if(count EQUAL 0)
  message(FATAL_ERROR "the layer table of ARCHITECTURE.md lists no folder")
endif()

# The rank of a path's folder: 0 for the top layer; -1 when no folder holds it.
function(layer_of path out_rank out_folder)
  set(best_rank -1)
  set(best_folder "")
  set(best_length 0)
  set(rank 0)
  foreach(folder IN LISTS layers)
    string(LENGTH "${folder}" length)
    string(FIND "${path}" "${folder}/" position)
    if(position EQUAL 0 AND length GREATER best_length)
      set(best_rank ${rank})
      set(best_folder "${folder}")
      set(best_length ${length})
    endif()
    math(EXPR rank "${rank} + 1")
  endforeach()
  set(${out_rank} ${best_rank} PARENT_SCOPE)
  set(${out_folder} "${best_folder}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${framework}" "${framework}/*.h" "${framework}/*.cpp")
set(errors "")
foreach(source IN LISTS sources)
  layer_of("${source}" source_rank source_folder)
  if(source_rank LESS 0)
    string(APPEND errors "\n  framework/${source}: its folder is not in the layer table")
    continue()
  endif()
  get_filename_component(source_dir "${source}" DIRECTORY)
  file(STRINGS "${framework}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(include IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${include}")
    if(EXISTS "${framework}/${source_dir}/${header}")
      get_filename_component(target "${framework}/${source_dir}/${header}" ABSOLUTE)
    elseif(EXISTS "${framework}/${header}")
      get_filename_component(target "${framework}/${header}" ABSOLUTE)
    else()
      continue() # generated or outside the library
    endif()
    file(RELATIVE_PATH target "${framework}" "${target}")
    layer_of("${target}" target_rank target_folder)
    if(target_rank LESS source_rank)
      string(APPEND errors
        "\n  framework/${source} includes \"${header}\": ${source_folder} stands below ${target_folder}")
    endif()
  endforeach()
endforeach()

if(errors)
  message(FATAL_ERROR "Includes that run against the layers of ARCHITECTURE.md:${errors}")
endif()

# One definition per class name: the library, the media module and the
# program share one namespace, and two classes of one name in it are
# undefined behaviour that neither the compiler nor the linker reports.
set(definitions "")
file(GLOB_RECURSE headers "${SOURCE_DIR}/framework/*.h" "${SOURCE_DIR}/media-module/*.h" "${SOURCE_DIR}/app/*.h")
foreach(header IN LISTS headers)
  file(RELATIVE_PATH shown "${SOURCE_DIR}" "${header}")
  file(STRINGS "${header}" heads REGEX "^(class|struct)[ \t]+[A-Za-z_][A-Za-z0-9_]*([ \t]|$|[{:])")
  foreach(head IN LISTS heads)
    if(head MATCHES ";[ \t]*$" OR head MATCHES "^(class|struct)[ \t]+[A-Za-z0-9_]+::")
      continue() # a declaration, or a nested class defined outside its class
    endif()
    string(REGEX REPLACE "^(class|struct)[ \t]+([A-Za-z_][A-Za-z0-9_]*).*$" "\\2" name "${head}")
    if(DEFINED defined_${name})
      string(APPEND errors "\n  ${name}: ${defined_${name}} and ${shown}")
    else()
      set(defined_${name} "${shown}")
    endif()
  endforeach()
endforeach()
if(errors)
  message(FATAL_ERROR "Classes defined twice under one name:${errors}")
endif()
file(WRITE "${STAMP}" "")
