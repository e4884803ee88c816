-- GET of random documents among bench0000001..bench$DOCS.
local token = os.getenv("TOKEN")
local docs = tonumber(os.getenv("DOCS") or "100000")
local threads = 0
function setup(thread)
  threads = threads + 1
  thread:set("seed", threads)
end
function init(args)
  math.randomseed(7919 * seed)
end
function request()
  local id = string.format("bench%07d", math.random(1, docs))
  return wrk.format("GET", "/v1/armys/" .. id, {["Authorization"] = "Bearer " .. token})
end
