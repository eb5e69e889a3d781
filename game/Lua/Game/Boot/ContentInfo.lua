-- Which content the scripts came from; the demo's patch build replaces this file.
return { label = "shipped content" }
