# The program's folders are layers: base, text, toolkit, engine/page,
# engine, window, app, lowest first. Each is one library that links only
# the layers below it, and its sources see only the headers of those
# layers and of their own folder: an include that climbs does not compile.
#
# Each library compiles against an include root of its own in the build
# tree, a folder of links to the source folders it may see.

# tarvenna_layer(NAME FOLDER <folder> SEES <lower folders or headers...> SOURCES ...)
function(tarvenna_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER" "SEES;SOURCES")
  set(root ${CMAKE_BINARY_DIR}/layers/${name})
  file(REMOVE_RECURSE ${root})
  foreach(folder ${arg_FOLDER} ${arg_SEES})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PRIVATE ${root})
  set_property(TARGET ${name} PROPERTY TARVENNA_INCLUDE_ROOT ${root})
endfunction()
