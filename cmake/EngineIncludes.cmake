# The engine's public face: the only engine headers the windows and the start-up may include.
# tolvaren_engine_includes_only_public(target) fails the target's build when one of its sources
# includes any other engine header.
set(TOLVAREN_ENGINE_PUBLIC_HEADERS
  engine/browser/TWebBrowser.h    # the facade: browsers, tools, proxy, downloads, preferences
  engine/base/TBrowserHost.h   # the widget a browser or the developer tools are docked in
  engine/browser/TContextMenu.h   # a right-click's parameters and menu
  engine/base/TNetError.h      # the network error numbers load errors carry
  engine/downloads/TDownloadItem.h
  engine/downloads/DownloadTarget.h
  engine/network/TProxySettings.h
  engine/network/ProxyKinds.h
  engine/network/ProxySwitches.h  # what is wrong with a proxy field
  engine/network/ProxyEdit.h      # the dialog's fields checked and written in its order
  engine/process/TEngine.h        # the engine's start, restart and profile
  engine/base/EngineSwitches.h # the command line the engine and its sub-processes get
  engine/language/UiLanguage.h
  engine/notifications/TDesktopNotifications.h # the desktop's notification service
  engine/files/TFileWriter.h      # a file the user chose, written whole or not at all
)

function(tolvaren_engine_includes_only_public target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(files)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.(cpp|h)$")
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
      list(APPEND files ${path})
      string(REGEX REPLACE "\\.cpp$" ".h" header ${path})
      if(NOT header STREQUAL path AND EXISTS ${header})
        list(APPEND files ${header})
      endif()
    endif()
  endforeach()
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_engine_includes.txt)
  file(WRITE ${list_file} "${TOLVAREN_ENGINE_PUBLIC_HEADERS}\n${files}\n")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_engine_includes.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLIST_FILE=${list_file} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckEngineIncludes.cmake
    DEPENDS ${files} ${list_file} ${PROJECT_SOURCE_DIR}/cmake/CheckEngineIncludes.cmake
    COMMENT "Checking that ${target} includes only the engine's public headers" VERBATIM)
  add_custom_target(${target}_engine_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_engine_includes)
endfunction()
