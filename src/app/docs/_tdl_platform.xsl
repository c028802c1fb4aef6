<?xml version="1.0" encoding="utf-8"?>
<!-- The names of this platform's modifier keys: the system's Command is
     Ctrl here, Option is Alt and Control is the Super key. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
	<xsl:template name="keyname">
		<xsl:param name="key"/>
		<xsl:choose>
			<xsl:when test="$key = 'command'">Ctrl</xsl:when>
			<xsl:when test="$key = 'option'">Alt</xsl:when>
			<xsl:when test="$key = 'control'">Super</xsl:when>
			<xsl:otherwise><xsl:value-of select="$key"/></xsl:otherwise>
		</xsl:choose>
	</xsl:template>
</xsl:stylesheet>
