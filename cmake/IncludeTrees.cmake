# Include trees made in the build folder, so that each library sees only what it may include and a
# wrong include fails to compile. Every include keeps naming its folder
# (#include "engine/browser/TWebBrowser.h"): a tree holds symbolic links to the sources under the
# same paths.
#
# tolvaren_include_tree(<name> FOLDER <folder>)   the whole source folder
# tolvaren_include_tree(<name> FILES <path>...)   those files alone
# sets <name>_INCLUDE_DIR to the tree's root.
function(tolvaren_include_tree name)
  cmake_parse_arguments(arg "" "FOLDER" "FILES" ${ARGN})
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  if(arg_FOLDER)
    get_filename_component(parent ${root}/${arg_FOLDER} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${root}/${arg_FOLDER})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${arg_FOLDER} ${root}/${arg_FOLDER} SYMBOLIC)
    endif()
  else()
    # Made anew: a header taken off the list leaves no link behind.
    file(REMOVE_RECURSE ${root})
    foreach(path IN LISTS arg_FILES)
      get_filename_component(parent ${root}/${path} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
    endforeach()
  endif()
  set(${name}_INCLUDE_DIR ${root} PARENT_SCOPE)
endfunction()
