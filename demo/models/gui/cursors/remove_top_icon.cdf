// The remove-top icon's model: the plate and its "hut" link.
MODEL remove_top_icon.tqm
DISTANCE 1000
