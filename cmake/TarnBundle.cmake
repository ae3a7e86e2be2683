# Bundle helper (tarn_add_bundle) comes with the CFPlugIn stand-in.
