# Removes what `cmake --install` put in place, as its install_manifest.txt
# lists it, and then the folders that leaves empty, up to the prefix's own
# folders (bin, share, share/man, share/doc), which stay.
#   cmake -DMANIFEST=build/install_manifest.txt -DPREFIX=/usr/local
#         -DKEEP=bin,share,share/man,share/doc -P uninstall.cmake
# A DESTDIR in the environment is the staging root the install went to.
cmake_minimum_required(VERSION 3.25)
foreach(var MANIFEST PREFIX KEEP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "uninstall.cmake: ${var} is not set")
  endif()
endforeach()
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "${MANIFEST} is missing: nothing was installed from this build")
endif()

set(root "$ENV{DESTDIR}${PREFIX}")
set(kept "${root}")
string(REPLACE "," ";" KEEP "${KEEP}")
foreach(folder IN LISTS KEEP)
  list(APPEND kept "${root}/${folder}")
endforeach()

file(STRINGS "${MANIFEST}" files)
set(folders "")
foreach(file IN LISTS files)
  # The manifest names the files as installed, without the DESTDIR.
  set(file "$ENV{DESTDIR}${file}")
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
  cmake_path(GET file PARENT_PATH folder)
  list(APPEND folders "${folder}")
endforeach()

# Each folder and the ones above it, while empty and not kept; only below
# the install's root.
foreach(folder IN LISTS folders)
  while(folder MATCHES "^${root}/" AND NOT folder IN_LIST kept AND IS_DIRECTORY "${folder}")
    file(GLOB left "${folder}/*" "${folder}/.*")
    if(left)
      break()
    endif()
    message(STATUS "Removing the empty folder ${folder}")
    file(REMOVE_RECURSE "${folder}")
    cmake_path(GET folder PARENT_PATH folder)
  endwhile()
endforeach()
