<?xml version="1.0" encoding="utf-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
	<xsl:include href="../_tdl_vig_common.xsl"/>
	<xsl:output method="html" encoding="utf-8"/>
	<xsl:template match="/"><xsl:apply-templates select="vignette"/></xsl:template>
</xsl:stylesheet>
