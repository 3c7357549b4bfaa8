# The archive tests build their archives with the archive writer; packed entries need a real
# compression plug-in in the Plug-Ins folder.
foreach(name KAR3 KarMapping OpenKAR KAR3Packed)
  if(TARGET test_core_${name}_test)
    target_link_libraries(test_core_${name}_test PRIVATE karpack_writer)
  endif()
endforeach()
if(TARGET test_core_KAR3Packed_test AND TARGET compress_zip)
  add_dependencies(test_core_KAR3Packed_test compress_zip compress_bzip2)
endif()
