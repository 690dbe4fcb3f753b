-- Items handed out after the bonus stages.

-- the item kind given after bonus rounds 0, 1 and 2
item_get_stage = { 1, 2, 3 }

-- item kind, amount
item_table = {
  { 1, 10 },
  { 2, 20 },
  { 3, 1 },
  { 4, 2 },
}

-- stage kind, kills needed
item_get_condition = {
  { 1, 5 },
  { 2, 10 },
  { 3, 8 },
}
