// The inventory object's model: the plate and its "picture" link.
MODEL inventory_object.tqm
DISTANCE 1000
